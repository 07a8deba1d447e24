#pragma once
// Makes the folder that holds the program file the current directory, so that every
// relative path (the save dialog's first folder among them) starts there.
void makeProgramFolderCurrent();
