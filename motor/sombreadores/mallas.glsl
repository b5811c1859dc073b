// Loose meshes in world coordinates.

#ifdef ENTRADA_vs
layout(location = 0) in vec3 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec3 v_color;
layout(location = 2) out vec3 v_mundo;

void main() {
    gl_Position = marco.vista_proyeccion * vec4(posicion, 1.0);
    v_normal = normal;
    v_color = color;
    v_mundo = posicion;
}
#endif
