// Detail relief: a tileable texture array (one layer per detail kind) read triplanar. A texel holds
// a tangent-space normal in rgb (0 … 1 encoded) and in alpha the factor that darkens the colour in
// its hollows. The tile constants TESELA_* come just before this text.

const int CAPA_PIEDRA = 0;
const int CAPA_REVOCO = 1;
const int CAPA_CORTEZA = 2;

layout(set = 1, binding = 0) uniform texture2DArray detalle_mapa;
layout(set = 1, binding = 1) uniform sampler detalle_muestreo;

// The texel's normal bent into the frame of n with texture axes u (right) and v (up).
vec3 torcer(vec4 t, vec3 n, vec3 u, vec3 v) {
    vec3 m = t.xyz * 2.0 - 1.0;
    vec3 tu = u - n * dot(u, n);
    vec3 tv = v - n * dot(v, n);
    return tu / max(length(tu), 1e-4) * m.x + tv / max(length(tv), 1e-4) * m.y + n * m.z;
}

#ifdef ETAPA_FRAGMENTO
// Triplanar relief at p (metres) with normal n: (bent normal, colour factor). Only faces whose
// weight survives the 2 % cut are read, with explicit gradients taken outside any branch.
vec4 detalle(int capa, vec3 p, vec3 n, float tesela) {
    vec3 dx = dFdx(p) / tesela;
    vec3 dy = dFdy(p) / tesela;
    vec3 w = pow(abs(n), vec3(6.0));
    float mayor = max(w.x, max(w.y, w.z));
    w = mix(w, vec3(0.0), lessThan(w, vec3(0.02 * mayor)));
    float total = w.x + w.y + w.z;
    w = total > 0.0 ? w / total : vec3(0.0, 1.0, 0.0);
    vec3 s = mix(vec3(-1.0), vec3(1.0), greaterThanEqual(n, vec3(0.0)));
    vec3 ux = vec3(0.0, 0.0, -s.x);
    vec3 uz = vec3(s.z, 0.0, 0.0);
    vec3 vy = vec3(0.0, 0.0, -s.y);
    vec3 up = vec3(0.0, 1.0, 0.0);
    float c = float(capa);
    // The faces with weight, x then y then z, are the turns of one loop: a processor adapter runs
    // every branch for all the pixels of a group, but ends a loop once none of them goes on, so a
    // group that sees one face reads one texel, not three. A pixel without a face left adds
    // nothing in the turns that the others take.
    int cara = w.x > 0.0 ? 0 : (w.y > 0.0 ? 1 : (w.z > 0.0 ? 2 : 3));
    vec3 doblada = vec3(0.0);
    float factor = 0.0;
    while (true) {
        bool y = cara == 1;
        vec3 u = cara == 0 ? ux : uz;
        vec2 uv = y ? vec2(p.x, -dot(p, vy)) / tesela : vec2(dot(p, u), -p.y) / tesela;
        vec2 gx = y ? vec2(dx.x, -dot(dx, vy)) : vec2(dot(dx, u), -dx.y);
        vec2 gy = y ? vec2(dy.x, -dot(dy, vy)) : vec2(dot(dy, u), -dy.y);
        vec4 t = textureGrad(sampler2DArray(detalle_mapa, detalle_muestreo), vec3(uv, c), gx, gy);
        if (cara < 3) {
            float peso = cara == 0 ? w.x : (y ? w.y : w.z);
            doblada += peso * torcer(t, n, y ? vec3(1.0, 0.0, 0.0) : u, y ? vy : up);
            factor += peso * t.a;
        }
        cara = cara == 0 ? (w.y > 0.0 ? 1 : (w.z > 0.0 ? 2 : 3)) : (cara == 1 && w.z > 0.0 ? 2 : 3);
        if (cara == 3) {
            break;
        }
    }
    float largo = length(doblada);
    return vec4(largo > 0.0 ? doblada / largo : n, factor);
}

// Lit with the bent normal, shadowed with the geometric normal n (the shadow offset's).
vec3 iluminar_detalle(vec3 albedo, vec4 d, vec3 n, vec3 mundo, vec2 pixel) {
    return iluminar_con_sol(albedo * d.w, d.xyz, sol_visible(mundo, n),
                            oclusion_en(pixel, distance(marco.ojo.xyz, mundo)));
}
#endif

#ifdef ENTRADA_fs_revoco
layout(location = 0) in vec3 f_normal;
layout(location = 1) in vec3 f_color;
layout(location = 2) in vec3 f_mundo;
layout(location = 0) out vec4 salida;

void main() {
    MARCAR_CARA_TRASERA(salida)
    vec3 n = normalize(f_normal);
    vec4 d = detalle(CAPA_REVOCO, f_mundo, n, TESELA_REVOCO);
    salida = vec4(brumar(iluminar_detalle(f_color, d, n, f_mundo, gl_FragCoord.xy), f_mundo), 1.0);
}
#endif
