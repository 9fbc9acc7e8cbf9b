#pragma once
// Start-up and end of the file-format modules, in dependency order, after the
// services (ProgInit).
void FilesInit();
void FilesDone();
