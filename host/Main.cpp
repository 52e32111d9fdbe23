// Placeholder host entry; the runner comes next.
int main() { return 0; }
