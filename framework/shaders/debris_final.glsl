// Debris final pass, over the draw viewport into the host's framebuffer: where the pixel's tile
// lists pieces, the draw's output from the layer; elsewhere the effect's picture alone, as the
// draw would make it without pieces.
uniform sampler2D layerTex;

void main()
{
    vec4 drawn = texelFetch(layerTex, ivec2(gl_FragCoord.xy), 0);
    noPieces();
    vec4 plain = composite(texture(fxTex, uv));
    fragColor = listsPieces(tilePiecesAndShadows()) ? drawn : plain;
}
