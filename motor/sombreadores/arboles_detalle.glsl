// The bark with its detail relief, read at the unswayed position so that the grooves do not slide
// along the trunk in the wind; lit with the relief normal, shadowed with the mesh normal.

#ifdef ENTRADA_fs_corteza_detalle
void main() {
    vec3 n = normalize(f_normal);
    vec4 d = detalle(CAPA_CORTEZA, f_reposo, n, TESELA_CORTEZA);
    salida = vec4(luz_corteza(f_color * d.w, d.xyz, n, f_mundo, gl_FragCoord.xy), 1.0);
}
#endif
