// sayloft-format: runs the transcript formatter over JSON Lines on stdin.
int main() { return 0; }
