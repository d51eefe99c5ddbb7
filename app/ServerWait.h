#pragma once

// While the program waits for the ward server, its windows stay drawn (events other than the
// user's keys and clicks are handled) and, after half a second, the busy cursor shows that
// work is under way. Installed once, after the application object exists.
void installServerWait();
