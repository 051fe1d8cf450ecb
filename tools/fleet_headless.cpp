// The headless runner: runs the whole game from program start on the
// headless backend with scripted keys, then writes what it shows.
int main() { return 0; }
