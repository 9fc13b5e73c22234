// Does not compile, on purpose: the build script's test builds it and
// expects the build to fail with this file's error.
int deliberatelyBroken() { return undeclaredName; }
