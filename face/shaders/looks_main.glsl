// The per-pixel set-up, then the look Style chooses.
void main()
{
    lookSetup();
    int style = int( Style + 0.5 );
    vec4 result;
    if ( style == 10 ) result = lookSablorne();
    else if ( style == 6 ) result = lookMeasure();
    else if ( style == 7 ) result = lookMesh();
    else if ( style == 4 ) result = lookPanels();
    else if ( style == 8 ) result = lookFeatureHack();
    else if ( style == 9 ) result = lookFlowerVeil();
    else if ( style == 5 ) result = lookEyeBand();
    else if ( style == 3 ) result = lookCircuit();
    else if ( style == 2 ) result = lookEyeClone();
    else result = lookSurveillance( style == 1 );
    fragColor = safePM( result );
}
