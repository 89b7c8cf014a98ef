/* Tells which of the two builds the loader opened. */
int fake_dynlib_value(void)
{
    return FAKE_DYNLIB_VALUE;
}
