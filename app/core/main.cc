// Placeholder entry point; the real start-up replaces it.
#include <cstdio>
int main() { return 0; }
