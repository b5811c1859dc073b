// The per-frame block every scene, grass, tree, occlusion and depth-of-field shader reads: std140,
// every vector four lanes, field for field the C++ record motor::render::Marco (832 bytes).
layout(set = 0, binding = 0, std140) uniform BloqueMarco {
    mat4 vista_proyeccion;
    vec4 ojo;
    vec4 sol_direccion;
    vec4 sol_color;
    vec4 cielo;
    vec4 suelo;
    mat4 luz[5];
    vec4 cascadas[5];
    vec4 sombra;
    vec4 suelo_area;
    vec4 viento;
    vec4 hierba;
    vec4 prado;
    mat4 inversa;
    vec4 cielo_arriba;
    vec4 cielo_horizonte;
    uvec4 efectos;
    vec4 enfoque;
    vec4 recuadros[5];
} marco;
