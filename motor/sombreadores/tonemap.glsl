// The last pass: depth of field and bloom mixed in, the AgX tone curve with this program's look,
// and the colour grade. The output target's sRGB format encodes the result.

layout(set = 0, binding = 0) uniform texture2D hdr;
layout(set = 0, binding = 1, std140) uniform BloqueAjustes {
    float exposicion;
    uint efectos;
    float bloom;
    float _relleno;
} ajustes;
layout(set = 0, binding = 2) uniform texture2D bloom;
layout(set = 0, binding = 3) uniform sampler muestreo;
layout(set = 0, binding = 4) uniform texture2D desenfocado;

const float NIVELES_BLOOM = 6.0;
const uint EFECTO_GRADACION = 1u;
const uint EFECTO_DESENFOQUE = 64u;
const float AGX_DESDE = -12.47393;
const float AGX_HASTA = 4.026069;
const float LOOK_POTENCIA = 1.35;
const float LOOK_SATURACION = 1.2;

#ifdef ENTRADA_vs
layout(location = 0) out vec2 v_uv;

void main() {
    uint i = uint(gl_VertexIndex);
    v_uv = vec2(float((i << 1u) & 2u), float(i & 2u));
    gl_Position = vec4(v_uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
#endif

// AgX. The inset matrix AGX_ENTRADA, the outset matrix AGX_SALIDA and the sixth-order fit of the
// base curve AGX_CURVA (coefficients of v⁶ down to v⁰) are those of the widely published minimal
// AgX approximation in GLSL, written here as its mat3 constructors (column by column); they are
// written nowhere else (the tone curve's test reads them from this text).
const mat3 AGX_ENTRADA = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                              0.0784335999999992, 0.878468636469772, 0.0784336,
                              0.0792237451477643, 0.0791661274605434, 0.879142973793104);
const mat3 AGX_SALIDA = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
const float AGX_CURVA[7] = float[7](15.5, -40.14, 31.96, -6.868, 0.4298, 0.1191, -0.00232);

// The curve, then this program's look: more contrast and a little more saturation.
vec3 agx(vec3 color) {
    vec3 v = AGX_ENTRADA * max(color, vec3(1e-10));
    v = (clamp(log2(v), AGX_DESDE, AGX_HASTA) - AGX_DESDE) / (AGX_HASTA - AGX_DESDE);
    vec3 v2 = v * v;
    vec3 v4 = v2 * v2;
    v = AGX_CURVA[0] * v4 * v2 + AGX_CURVA[1] * v4 * v + AGX_CURVA[2] * v4 +
        AGX_CURVA[3] * v2 * v + AGX_CURVA[4] * v2 + AGX_CURVA[5] * v + AGX_CURVA[6];
    v = pow(max(v, vec3(0.0)), vec3(LOOK_POTENCIA));
    float l = dot(v, vec3(0.2126, 0.7152, 0.0722));
    v = mix(vec3(l), v, LOOK_SATURACION);
    return pow(max(AGX_SALIDA * v, vec3(0.0)), vec3(2.2));
}

// Shadows lean toward lilac blue, highlights toward pale yellow.
vec3 gradacion(vec3 c) {
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float sombra = 1.0 - smoothstep(0.02, 0.2, l);
    float luz = smoothstep(0.25, 0.85, l);
    vec3 g = c * mix(vec3(1.0), vec3(0.99, 0.97, 1.05), sombra) *
             mix(vec3(1.0), vec3(0.95, 1.0, 0.88), luz);
    return max(g, vec3(0.0));
}

#ifdef ENTRADA_fs
layout(location = 0) in vec2 f_uv;
layout(location = 0) out vec4 salida_color;

void main() {
    vec4 escena = texelFetch(hdr, ivec2(gl_FragCoord.xy), 0);
#ifdef CARAS_TRASERAS
    // The scene's back-face marker (alpha 4 on every sample it covers, 1 elsewhere): most of the
    // pixel's samples show a back face.
    if (escena.a > 2.0) {
        salida_color = vec4(1.0, 0.0, 1.0, 1.0);
        return;
    }
#endif
    vec3 color = escena.rgb;
    if ((ajustes.efectos & EFECTO_DESENFOQUE) != 0u) {
        vec4 b = texture(sampler2D(desenfocado, muestreo), f_uv);
        color = mix(color, b.rgb, b.a);
    }
    if (ajustes.bloom > 0.0) {
        color = mix(color, texture(sampler2D(bloom, muestreo), f_uv).rgb / NIVELES_BLOOM,
                    ajustes.bloom);
    }
    vec3 resultado = agx(color * ajustes.exposicion);
    if ((ajustes.efectos & EFECTO_GRADACION) != 0u) {
        resultado = gradacion(resultado);
    }
    salida_color = vec4(resultado, 1.0);
}
#endif
