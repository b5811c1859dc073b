// The grass tufts of the list the compute pass filled: MATAS_INSTANCIA tufts an instance, each 7
// blades of 7 vertices (three pairs up the blade, then the tip) shaped here from the tuft record and
// the vertex index.

#ifdef ENTRADA_vs_hierba
const uint BRIZNAS = 7u; // blades per tuft
const uint VERTICES = BRIZNAS * 7u; // per tuft (VERTICES_MATA of the index list)
const uint TRAMOS = 3u;  // segments per blade
const float TAU = 6.2831853;
const uint CAPACIDAD = 262144u;

struct Mata {
    vec4 a;
    vec4 b;
    vec4 c;
    vec4 d;
};

layout(set = 1, binding = 0, std430) readonly buffer Matas {
    Mata matas[];
} lista;

// Three slots, the fewer a triangle carries the cheaper its set-up: normal and sunlight, colour and
// backlight, world point.
layout(location = 0) out vec4 v_normal_sol;
layout(location = 1) out vec4 v_color_trasluz;
layout(location = 2) out vec3 v_mundo;

void main() {
    uint mata = uint(gl_InstanceIndex) * MATAS_INSTANCIA + uint(gl_VertexIndex) / VERTICES;
    Mata m = lista.matas[min(mata, CAPACIDAD - 1u)];
    // Past the list's room, or an empty place of the last instance: outside the clip volume.
    if (mata >= CAPACIDAD || !(m.a.z >= 0.0)) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        v_normal_sol = vec4(0.0, 1.0, 0.0, 0.0);
        v_color_trasluz = vec4(0.0);
        v_mundo = vec3(0.0);
        return;
    }
    uint v = uint(gl_VertexIndex) % VERTICES;
    uint b = v / 7u;
    uint e = v % 7u;
    float t = 1.0;
    float lado = 0.0;
    if (e != 6u) {
        t = float(e / 2u) / float(TRAMOS);
        lado = (e % 2u) == 0u ? -1.0 : 1.0;
    }
    vec2 raiz = m.a.xy;
    float alto = m.a.z;
    float radio = m.a.w;
    uint semilla = uint(m.b.w);
    uint hb = mezclar(semilla ^ (b * 2654435769u + 7u));
    float angulo = (float(b) + 0.7 * unidad(hb)) / float(BRIZNAS) * TAU + unidad(mezclar(semilla)) * TAU;
    vec2 dir = vec2(cos(angulo), sin(angulo));

    // Outer blades are lower and lean more.
    float fuera = sqrt(unidad(mezclar(hb + 1u)));
    vec2 pie = raiz + dir * radio * fuera;
    float largo = alto * mix(1.0, 0.62, fuera) * mix(0.85, 1.1, unidad(mezclar(hb + 2u)));
    vec2 doblez = dir * mix(0.25, 0.95, fuera) * mix(0.8, 1.2, unidad(mezclar(hb + 3u))) + m.b.xy;
    vec2 inclina = doblez * largo;
    // A leaning blade loses height, keeping roughly its length.
    float alto_punta = sqrt(max(largo * largo - 0.6 * dot(inclina, inclina), 0.09 * largo * largo));
    vec2 eje = pie + inclina * t * t;

    float giro = unidad(mezclar(hb + 4u)) - 0.5;
    vec2 traves = vec2(-dir.y, dir.x) * cos(giro) + dir * sin(giro);
    float ancho = m.b.z * mix(0.8, 1.25, unidad(mezclar(hb + 5u))) * pow(1.0 - t, 0.75);
    vec2 xz = eje + traves * ancho * 0.5 * lado;
    vec3 mundo = vec3(xz.x, alto_punta * t - 0.01, xz.y);
    gl_Position = marco.vista_proyeccion * vec4(mundo, 1.0);

    // A dome over the tuft: the tuft is lit as a whole, not blade by blade.
    vec2 o = (xz - raiz) / (radio + 0.6 * alto + 0.001);
    o /= max(length(o), 1.0);
    v_normal_sol = vec4(0.4 * o.x, 1.0, 0.4 * o.y, m.c.w);
    float contra = max(dot(normalize(mundo - marco.ojo.xyz), marco.sol_direccion.xyz), 0.0);
    v_color_trasluz = vec4(mix(m.c.rgb, m.d.rgb, pow(t, 0.8)), contra * contra * t * m.c.w);
    v_mundo = mundo;
}
#endif

#ifdef ENTRADA_fs_hierba
layout(location = 0) in vec4 f_normal_sol;
layout(location = 1) in vec4 f_color_trasluz;
layout(location = 2) in vec3 f_mundo;
layout(location = 0) out vec4 salida;

void main() {
    vec3 f_normal = f_normal_sol.xyz;
    float f_sol = f_normal_sol.w;
    vec3 f_color = f_color_trasluz.rgb;
    float f_trasluz = f_color_trasluz.a;
    // Yellow-green light through a leaf held against the sun.
    vec3 traspasa = f_color * vec3(1.0, 1.0, 0.55) * marco.sol_color.rgb * f_trasluz * 0.7;
    // Grass is not in the depth pre-pass: it takes the ground's occlusion.
    float ao = oclusion_suave(gl_FragCoord.xy);
    vec3 luz = iluminar_con_sol(f_color, normalize(f_normal), f_sol, ao) + traspasa;
    salida = vec4(brumar(luz, f_mundo), 1.0);
}
#endif
