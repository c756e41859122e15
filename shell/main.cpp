// The program nbengine: the toolkit's entry point with NbApp as the application.
#include "shell/app.h"

wxIMPLEMENT_APP(NbApp);
