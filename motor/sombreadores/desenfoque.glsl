// Miniature-style depth of field at half resolution: sharp up to the focus distance, softer
// beyond it. Also the focus probe: the eye distances of the central 16 × 16 half-resolution pixels.

layout(set = 0, binding = 1) uniform texture2D profundidad;
layout(set = 0, binding = 2) uniform texture2D hdr;
layout(set = 0, binding = 3) uniform sampler muestreo;
layout(set = 1, binding = 0) uniform texture2D preparado;

const int MUESTRAS = 24;

#ifdef ENTRADA_vs
void main() {
    uint i = uint(gl_VertexIndex);
    vec2 uv = vec2(float((i << 1u) & 2u), float(i & 2u));
    gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
#endif

// Blur circle in half-resolution pixels of a point d metres away (0 in front of the focus).
float circulo(float d) {
    return clamp((1.0 - marco.enfoque.x / d) * marco.enfoque.y, 0.0, marco.enfoque.z);
}

// Eye distance of the point at half-resolution pixel q; 0 for the sky.
float distancia_en(ivec2 q) {
    float z = texelFetch(profundidad, q, 0).r;
    if (z <= 0.0) {
        return 0.0;
    }
    vec2 ndc = ((vec2(q) + 0.5) / vec2(textureSize(profundidad, 0))) * vec2(2.0, -2.0) +
               vec2(-1.0, 1.0);
    vec4 h = marco.inversa * vec4(ndc, z, 1.0);
    return distance(h.xyz / h.w, marco.ojo.xyz);
}

#if defined(ENTRADA_fs_preparar) || defined(ENTRADA_fs_desenfoque) || defined(ENTRADA_fs_sonda)
layout(location = 0) out vec4 salida;
#endif

#ifdef ENTRADA_fs_preparar
void main() {
    ivec2 q = ivec2(gl_FragCoord.xy);
    vec2 lado = vec2(textureSize(profundidad, 0));
    vec3 color = textureLod(sampler2D(hdr, muestreo), gl_FragCoord.xy / lado, 0.0).rgb;
    float d = distancia_en(q);
    salida = vec4(color, circulo(d > 0.0 ? d : 1e9));
}
#endif

#ifdef ENTRADA_fs_desenfoque
void main() {
    ivec2 q = ivec2(gl_FragCoord.xy);
    ivec2 lado = textureSize(preparado, 0);
    vec4 centro = texelFetch(preparado, q, 0);
    float mezcla = smoothstep(0.5, 2.0, centro.a);
    if (mezcla <= 0.0) {
        salida = vec4(centro.rgb, 0.0);
        return;
    }
    float radio = marco.enfoque.z;
    vec3 suma = centro.rgb;
    float pesos = 1.0;
    for (int i = 0; i < MUESTRAS; ++i) {
        float r = radio * sqrt((float(i) + 0.5) / float(MUESTRAS));
        float angulo = float(i) * 2.3999632;
        ivec2 p = clamp(q + ivec2(round(vec2(cos(angulo), sin(angulo)) * r)), ivec2(0), lado - 1);
        vec4 m = texelFetch(preparado, p, 0);
        float alcance = min(m.a, centro.a);
        float w = clamp(alcance - r + 1.0, 0.0, 1.0);
        suma += w * m.rgb;
        pesos += w;
    }
    salida = vec4(suma / pesos, mezcla);
}
#endif

#ifdef ENTRADA_fs_sonda
void main() {
    ivec2 lado = textureSize(profundidad, 0);
    ivec2 q = clamp(lado / 2 - 8 + ivec2(gl_FragCoord.xy), ivec2(0), lado - 1);
    salida = vec4(distancia_en(q), 0.0, 0.0, 1.0);
}
#endif
