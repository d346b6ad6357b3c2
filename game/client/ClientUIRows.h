#pragma once
// The client's part of the screen set: it knows every screen's class and fills the UI manager's
// rows with their calls. Main thread only.

// Registers the calls of every row whose screen exists; called by start-up before UI::CreateAllUI.
void RegisterClientUIRows();
