// Debris mark pass, into the layer's depth only (cleared to 0): its vertices put depth 1 on every
// tile that lists pieces or shadows; the draw then runs (its quad at depth 0.5, tested less) only
// there, and a software renderer skips whole blocks of pixels without any.
void main() { fragColor = vec4(0.0); }
