// Stone pieces with the stone relief: the texture is laid in the piece's own frame, in metres, and
// shifted by a hash of the piece's position so that two pieces of one variant differ.

#ifdef ENTRADA_vs_detalle
layout(location = 3) out vec3 v_local;
layout(location = 4) out vec3 v_normal_local;
layout(location = 5) flat out vec4 v_giro;

void main() {
    colocar(0.0);
    ivec3 celda = ivec3(floor(i_posicion * 100.0));
    uint h = mezclar(uint(celda.x) ^ mezclar(uint(celda.y) ^ mezclar(uint(celda.z))));
    vec3 sitio = vec3(unidad(h), unidad(mezclar(h)), unidad(mezclar(h ^ 0x9e3779b9u))) *
                 TESELA_PIEDRA;
    v_local = posicion * i_escala + sitio;
    v_normal_local = normal / i_escala;
    v_giro = i_rotacion;
}
#endif

#ifdef ENTRADA_fs_piedra
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 3) in vec3 f_local;
layout(location = 4) in vec3 f_normal_local;
layout(location = 5) flat in vec4 f_giro;
layout(location = 0) out vec4 salida;

void main() {
    MARCAR_CARA_TRASERA(salida)
    vec4 d = detalle(CAPA_PIEDRA, f_local, normalize(f_normal_local), TESELA_PIEDRA);
    vec3 doblada = normalize(rotar(f_giro, d.xyz));
    vec3 n = normalize(f_normal);
    salida = vec4(
        brumar(iluminar_detalle(f_color, vec4(doblada, d.w), n, f_mundo, gl_FragCoord.xy), f_mundo),
        1.0);
}
#endif
