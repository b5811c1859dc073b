// The ground: the meadow with its patches and the painted paths eaten into it.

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

#ifdef ENTRADA_fs_suelo
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 0) out vec4 salida;

void main() {
    vec2 xz = f_mundo.xz;
    vec2 mascara = mascara_en(xz);
    float borde = borde_camino(mascara.r, xz);
    float camino = smoothstep(0.46, 0.56, borde);
    vec3 prado = prado_en(f_color, xz, pisada(borde) * (1.0 - camino));
    if (marco.hierba.x > 0.0) {
        float d = distance(marco.ojo.xyz, f_mundo);
        float crece = (1.0 - smoothstep(0.3, 0.52, borde)) * (1.0 - smoothstep(0.6, 0.9, mascara.g));
        float cubierto = densidad_hierba(d) * (1.0 - fundir_hierba(d)) * crece;
        prado *= mix(0.9, 0.55, cubierto);
    }
    float centro = smoothstep(0.55, 0.95, mascara.r);
    vec3 tierra = mix(vec3(0.17, 0.112, 0.065), vec3(0.3, 0.205, 0.12), 0.45 + 0.55 * centro) *
                  mix(0.9, 1.08, manchas(xz * 0.7 + 3.0));
    vec3 albedo = mix(prado, tierra, camino);
    if (encendido(EFECTO_OCLUSION)) {
        albedo *= mix(1.0, 0.72, smoothstep(0.15, 0.9, mascara.g));
    }
    salida = vec4(brumar(iluminar(albedo, f_normal, f_mundo, gl_FragCoord.xy), f_mundo), 1.0);
}
#endif
