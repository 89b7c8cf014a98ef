/* The fake libudev: only ever opened, never called. */
int fakeudev_present(void) { return 1; }
