// The per-pixel set-up, then the look Style chooses (lookOfStyle, written from the table of looks).
void main()
{
    lookSetup();
    fragColor = safePM( lookOfStyle( int( Style + 0.5 ) ) );
}
