// Stored state stays finite: a texel holding NaN or infinity would spread to its neighbours.
vec4 finiteOrZero(vec4 v) { return any(isnan(v)) || any(isinf(v)) ? vec4(0.0) : v; }
