/*
 * Turns a file error number into the Windows-1252 text of a message box. CaptureFileFailureText
 * sorts an error by its stage: NotRegular and Open go to the two functions that callers can also
 * use directly, and the rest get a read or write prompt here. Paths come in as UTF-8 and pass
 * through Utf8ToWin1252 before they join the text.
 */
#include "ui/dialogs/FileFailureText.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/FileErrorCause.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"

namespace {

std::string Reason(int nError) {
    return SystemReason(static_cast<uint32_t>(nError), true);
}

} // namespace

std::string FileOpenFailureText(const CResourceModule& module, const std::string& strPath,
                                int nError) {
    // File names are UTF-8 on disk; the program's text is Windows-1252.
    return module.FormatWithNumber(IDS_FILE_OPEN_ERROR, FileErrorCause(nError)) + "\n\n" +
           Utf8ToWin1252(strPath) + ": " + Reason(nError);
}

std::string NotRegularFileText(const CResourceModule& module, const std::string& strPath) {
    return FillArguments(module.LoadString(IDS_NOT_REGULAR_FILE), {Utf8ToWin1252(strPath)});
}

std::string CaptureFileFailureText(const CResourceModule& module, const CCaptureFileError& error) {
    if (error.m_eStage == CCaptureFileError::NotRegular)
        return NotRegularFileText(module, error.m_strPath);
    if (error.m_eStage == CCaptureFileError::Open)
        return FileOpenFailureText(module, error.m_strPath, error.m_nError);
    // The read prompt is the default, so a stage other than NotRegular, Open and Write is told as
    // a read failure.
    int nPrompt = IDS_FILE_READ_ERROR;
    if (error.m_eStage == CCaptureFileError::Write)
        nPrompt = FileErrorCause(error.m_nError) == FileCauseDiskFull ? IDS_FILE_DISK_FULL
                                                                      : IDS_FILE_WRITE_ERROR;
    // The prompt names the file itself.
    return FillArguments(module.LoadString(nPrompt), {Utf8ToWin1252(error.m_strPath)}) + "\n\n" +
           Reason(error.m_nError);
}
