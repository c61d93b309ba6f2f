// Debris mark pass, over the draw viewport into the layer's depth: 1 where the pixel's tile lists
// pieces, 0 elsewhere; the draw then runs (its quad at depth 0.5, tested less) only where pieces
// are listed, and a software renderer skips whole blocks of pixels without any.
void main()
{
    gl_FragDepth = listsPieces(tilePiecesAndShadows()) ? 1.0 : 0.0;
    fragColor = vec4(0.0);
}
