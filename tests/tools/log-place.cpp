// Read by log-places-from-the-root.sh: where a log entry written here says it was.
const char* place = __FILE__;
