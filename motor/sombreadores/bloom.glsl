// Bloom by a chain of half-size levels: a 13-tap filter going down, a 9-tap tent going up (the
// pipeline adds it to the level below).

layout(set = 0, binding = 0) uniform texture2D origen;
layout(set = 0, binding = 1) uniform sampler muestreo;

#ifdef ENTRADA_vs
layout(location = 0) out vec2 v_uv;

void main() {
    uint i = uint(gl_VertexIndex);
    v_uv = vec2(float((i << 1u) & 2u), float(i & 2u));
    gl_Position = vec4(v_uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
#endif

#if defined(ENTRADA_fs_bajar) || defined(ENTRADA_fs_subir)
layout(location = 0) in vec2 f_uv;
layout(location = 0) out vec4 salida;

vec3 leer(vec2 uv) {
    return texture(sampler2D(origen, muestreo), uv).rgb;
}
#endif

#ifdef ENTRADA_fs_bajar
void main() {
    vec2 t = 1.0 / vec2(textureSize(origen, 0));
    vec3 a = leer(f_uv + t * vec2(-2.0, -2.0));
    vec3 b = leer(f_uv + t * vec2(0.0, -2.0));
    vec3 c = leer(f_uv + t * vec2(2.0, -2.0));
    vec3 d = leer(f_uv + t * vec2(-2.0, 0.0));
    vec3 e = leer(f_uv);
    vec3 f = leer(f_uv + t * vec2(2.0, 0.0));
    vec3 g = leer(f_uv + t * vec2(-2.0, 2.0));
    vec3 h = leer(f_uv + t * vec2(0.0, 2.0));
    vec3 i = leer(f_uv + t * vec2(2.0, 2.0));
    vec3 j = leer(f_uv + t * vec2(-1.0, -1.0));
    vec3 k = leer(f_uv + t * vec2(1.0, -1.0));
    vec3 l = leer(f_uv + t * vec2(-1.0, 1.0));
    vec3 m = leer(f_uv + t * vec2(1.0, 1.0));
    vec3 color = 0.125 * e + 0.03125 * (a + c + g + i) + 0.0625 * (b + d + f + h) +
                 0.125 * (j + k + l + m);
    salida = vec4(min(color, vec3(32.0)), 1.0);
}
#endif

#ifdef ENTRADA_fs_subir
void main() {
    vec2 t = 1.0 / vec2(textureSize(origen, 0));
    vec3 color = 4.0 * leer(f_uv);
    color += 2.0 * (leer(f_uv + vec2(t.x, 0.0)) + leer(f_uv - vec2(t.x, 0.0)) +
                    leer(f_uv + vec2(0.0, t.y)) + leer(f_uv - vec2(0.0, t.y)));
    color += leer(f_uv + t) + leer(f_uv - t) + leer(f_uv + vec2(t.x, -t.y)) +
             leer(f_uv + vec2(-t.x, t.y));
    salida = vec4(color / 16.0, 1.0);
}
#endif
