#pragma once
// Whether the program has been told to end (Quit, a signal): from then on the
// session notifies nobody and a synchronous transfer gives up at once.
bool ApplicationTerminating();
void SetApplicationTerminating(bool terminating);
