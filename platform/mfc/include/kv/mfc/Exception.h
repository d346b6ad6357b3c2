#pragma once
// The base of the objects the patch programs throw. They are thrown as pointers allocated with new
// (`throw new CFileException(...)`), and the handler that catches one frees it with Delete():
//     catch (CFileException* e) { ...; e->Delete(); }
// Only two kinds are thrown in the project: CFileException (kv/mfc/FileException.h) and the patch
// programs' zip exception.
#include <kv/base/Win32Types.h>
#include <kv/mfc/Object.h>

class CException : public CObject {
public:
    // bAutoDelete: TRUE for an object made with new, which Delete() then frees; FALSE for one on
    // the stack or inside another object, which Delete() leaves alone.
    explicit CException(BOOL bAutoDelete = TRUE) noexcept;
    ~CException() override;
    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;

    // Writes a description of the failure into lpszError (at most nMaxError bytes, always
    // terminated when nMaxError > 0). The base has none: it writes "" and returns FALSE.
    // pnHelpContext, when given, receives 0.
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

    // Frees the object when it was made auto-deleting; the pointer must not be used afterwards.
    void Delete() noexcept;

    BOOL m_bAutoDelete;
};
