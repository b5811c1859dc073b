// Screen-space ambient obscurance at half resolution, from the pre-pass's depth and normals. The
// targets hold r = the sky light reaching the point (1: nothing covers it), g = its eye distance.

layout(set = 0, binding = 1) uniform texture2D profundidad;
layout(set = 0, binding = 2) uniform texture2D normales;
layout(set = 1, binding = 0) uniform texture2D cruda;

const float RADIO = 0.55; // how far it looks (m)
const int MUESTRAS = 8;
const float FUERZA = 1.5;
const float MINIMO = 0.4;  // the occlusion never reaches black
const float SESGO = 0.002; // per metre of distance

#ifdef ENTRADA_vs
void main() {
    uint i = uint(gl_VertexIndex);
    vec2 uv = vec2(float((i << 1u) & 2u), float(i & 2u));
    gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
#endif

// The world point at half-resolution pixel q; w = 0 for the sky.
vec4 punto_en(ivec2 q) {
    float z = texelFetch(profundidad, q, 0).r;
    if (z <= 0.0) {
        return vec4(0.0);
    }
    vec2 ndc = ((vec2(q) + 0.5) / vec2(textureSize(profundidad, 0))) * vec2(2.0, -2.0) +
               vec2(-1.0, 1.0);
    vec4 h = marco.inversa * vec4(ndc, z, 1.0);
    return vec4(h.xyz / h.w, 1.0);
}

#ifdef ENTRADA_fs_oclusion
layout(location = 0) out vec4 salida;

const float PATRON[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0,
                                   15.0, 7.0, 13.0, 5.0);

void main() {
    ivec2 q = ivec2(gl_FragCoord.xy);
    vec4 c = punto_en(q);
    if (c.w == 0.0) {
        salida = vec4(1.0, 1e4, 0.0, 0.0);
        return;
    }
    float d = distance(c.xyz, marco.ojo.xyz);
    vec3 n = normalize(texelFetch(normales, q, 0).xyz * 2.0 - 1.0);
    float radio = min(RADIO / (d * marco.sombra.y) * 0.5, 40.0);
    if (radio < 1.0) {
        salida = vec4(1.0, d, 0.0, 0.0);
        return;
    }
    ivec2 lado = textureSize(profundidad, 0);
    float giro = PATRON[(q.y & 3) * 4 + (q.x & 3)] / 16.0 * 6.2831853;
    float suma = 0.0;
    for (int i = 0; i < MUESTRAS; ++i) {
        float t = (float(i) + 0.5) / float(MUESTRAS);
        float angulo = giro + float(i) * 2.3999632;
        ivec2 p = clamp(q + ivec2(round(vec2(cos(angulo), sin(angulo)) * radio * t)), ivec2(0),
                        lado - 1);
        vec4 m = punto_en(p);
        if (m.w == 0.0) {
            continue;
        }
        vec3 v = m.xyz - c.xyz;
        float vv = dot(v, v);
        float cerca = 1.0 - smoothstep(0.5 * RADIO * RADIO, RADIO * RADIO, vv);
        suma += max(dot(v, n) - SESGO * d, 0.0) / (vv + 1e-4) * cerca;
    }
    float ao = MINIMO + (1.0 - MINIMO) *
                            max(1.0 - 2.0 * FUERZA / float(MUESTRAS) * suma * RADIO * 0.5, 0.0);
    salida = vec4(ao, d, 0.0, 0.0);
}
#endif

#ifdef ENTRADA_fs_borrar
layout(location = 0) out vec4 salida;

// A 4 × 4 mean over texels of about the same distance removes the rotation pattern.
void main() {
    ivec2 q = ivec2(gl_FragCoord.xy);
    ivec2 lado = textureSize(cruda, 0);
    float d = texelFetch(cruda, q, 0).g;
    float suma = 0.0;
    float pesos = 0.0;
    for (int y = -2; y <= 1; ++y) {
        for (int x = -2; x <= 1; ++x) {
            vec2 m = texelFetch(cruda, clamp(q + ivec2(x, y), ivec2(0), lado - 1), 0).rg;
            float w = max(1.0 - abs(m.g - d) / (0.02 * d), 0.0) + 1e-4;
            suma += w * m.r;
            pesos += w;
        }
    }
    salida = vec4(suma / pesos, d, 0.0, 0.0);
}
#endif
