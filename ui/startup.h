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

// Tells the user, where the running copy it handed over to shows its window on another display,
// where that window is.
void ReportHandOver(const TSingleInstance& instance);

// No lock keeps a second copy off the folder: the notes are shown, and every save is refused
// with the reason. Needs the store.
void RefuseUnguardedSaves(const TSingleInstance& instance);
