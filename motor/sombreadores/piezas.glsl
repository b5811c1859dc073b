// Kit pieces placed by their instance: vertex p of the variant at posicion + R(rotacion, p × escala).

// R(q, v) = v + q.w t + q.xyz × t with t = 2 (q.xyz × v).
vec3 rotar(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}

#if defined(ENTRADA_vs) || defined(ENTRADA_vs_ayuda) || defined(ENTRADA_vs_mancha) || defined(ENTRADA_vs_detalle)
layout(location = 0) in vec3 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec3 i_posicion;
layout(location = 4) in vec3 i_escala;
layout(location = 5) in vec4 i_rotacion;
layout(location = 6) in vec3 i_color;
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec3 v_color;
layout(location = 2) out vec3 v_mundo;

// Places the vertex; `acercar` metres towards the eye along the view ray move only its depth.
void colocar(float acercar) {
    vec3 mundo = i_posicion + rotar(i_rotacion, posicion * i_escala);
    vec3 hacia = marco.ojo.xyz - mundo;
    float largo = length(hacia);
    vec3 medido = acercar > 0.0 && largo > 0.0 ? mundo + hacia / largo * acercar : mundo;
    gl_Position = marco.vista_proyeccion * vec4(medido, 1.0);
    v_normal = rotar(i_rotacion, normal / i_escala);
    v_color = color * i_color;
    v_mundo = mundo;
}
#endif

#ifdef ENTRADA_vs
void main() {
    colocar(0.0);
}
#endif

#ifdef ENTRADA_vs_ayuda
void main() {
    colocar(1.2);
}
#endif

#ifdef ENTRADA_vs_mancha
void main() {
    colocar(0.3);
}
#endif

#if defined(ENTRADA_fs_fantasma) || defined(ENTRADA_fs_tenue) || defined(ENTRADA_fs_mancha)
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 0) out vec4 salida;

// Handles are not in the pre-pass: what the occlusion holds there belongs to what lies behind.
vec3 iluminar_ayuda() {
    vec3 n = normalize(f_normal);
    return iluminar_con_sol(f_color, n, sol_visible(f_mundo, n), 1.0);
}
#endif

#ifdef ENTRADA_fs_fantasma
void main() {
    salida = vec4(iluminar_ayuda() * 0.6, 0.6);
}
#endif

#ifdef ENTRADA_fs_tenue
void main() {
    salida = vec4(iluminar_ayuda() * 0.3, 0.3);
}
#endif

#ifdef ENTRADA_fs_mancha
// The stain disc carries its colour weight in the normal's y: 1 at the centre, 0 at the rim.
void main() {
    float w = clamp(f_normal.y, 0.0, 1.0);
    float alfa = 0.75 * w * w * (3.0 - 2.0 * w);
    salida = vec4(f_color * alfa, alfa);
}
#endif
