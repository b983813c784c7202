#pragma once

class TSingleInstance;

// The start-up sequence up to the message loop: the note store into Data, the application
// object's title and help file, then the six forms in their order. Needs a QApplication.
void StartUp();

// Destroys the six forms, the printer and the store: at the end of the run, and so that a test
// can start up again.
void ShutDown();

// Tells the user that another copy of the program holds the data folder and does not answer.
void ReportFolderInUse(const TSingleInstance& instance);
