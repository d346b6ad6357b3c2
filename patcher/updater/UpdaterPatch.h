#pragma once
// The updater's patch procedure, which CPatchThread::DoPatch runs for the updater's dialog.

class CUpdaterDlg;

// Brings the installation in g_szExeDir (the calling thread's current folder) up to the patch
// server's numbers, step by step, on dlg's members. True when everything is done; false at the
// first failure, with its code in m_nErrorCode and, as a rule, its message queued. Worker only.
[[nodiscard]] bool RunUpdaterProcedure(CUpdaterDlg& dlg);
