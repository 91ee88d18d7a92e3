// The application's drawing library in its smallest working form: a loadable DLL that reports
// the version of the data folder's layout it reads.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI QelvaraLayoutVersion() { return 3; }
