// The sky: one triangle over the whole screen at depth 0, drawn where the cleared depth remains.

#ifdef ENTRADA_vs
layout(location = 0) out vec2 v_ndc;

void main() {
    uint i = uint(gl_VertexIndex);
    vec2 uv = vec2(float(i & 2u), float((i << 1u) & 2u));
    v_ndc = uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0);
    gl_Position = vec4(v_ndc, 0.0, 1.0);
}
#endif

#ifdef ENTRADA_fs_cielo
layout(location = 0) in vec2 f_ndc;
layout(location = 0) out vec4 salida;

void main() {
    vec4 h = marco.inversa * vec4(f_ndc, 0.5, 1.0);
    vec3 dir = normalize(h.xyz / h.w - marco.ojo.xyz);
    salida = vec4(cielo_en(dir), 1.0);
}
#endif
