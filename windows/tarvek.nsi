; The Windows installer of tarvek: the programs, README.txt, the Task Scheduler
; definition and the libraries' licences into C:\Program Files\tarvek, that
; folder on the system PATH, and an uninstaller that "Apps & features" lists.
; A newer version installs over an older one; uninstalling takes away the files
; and the one PATH entry the installer added, and nothing else of PATH.
;
; makensis -DDEFINES=<defines.nsh> [-DVERSION=x.y.z] [-DOUTFILE=...] tarvek.nsi
; The build writes defines.nsh (windows/installer-defines.nsh.in): the version
; of the project, the publisher, the folder of the files to install and the
; installer's name. A VERSION given here wins, so that a test can make a newer
; installer of the same files.

Unicode true
Target amd64-unicode

!include "${DEFINES}"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvek"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "tarvek ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\tarvek"
; A second installation goes where the first went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "tarvek"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "tarvek ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; ---- PATH -----------------------------------------------------------------
; The system PATH is read and written as the registry holds it (REG_EXPAND_SZ,
; with its %SystemRoot% and the like unexpanded). makensis's strings hold
; NSIS_MAX_STRLEN - 1 characters: a longer PATH reads as nothing (with the
; error flag), one that long may be cut short. Either is left alone rather
; than written back shortened, and the installer says what to do by hand.

; PathEntryIsFolder: pushes 1 when the PATH entry $R2 names the folder $R1
; (letter case and a closing backslash aside), else 0.
!macro PATH_ENTRY_IS_FOLDER un
Function ${un}PathEntryIsFolder
  Push $R3
  Push $R4
  StrCpy $R3 "$R2"
  ; A closing backslash names the same folder.
  StrCpy $R4 "$R3" "" -1
  ${If} "$R4" == "\"
    StrCpy $R3 "$R3" -1
  ${EndIf}
  ; StrCmp compares without regard to letter case, as Windows names files.
  ${If} "$R3" == "$R1"
    StrCpy $R3 1
  ${Else}
    StrCpy $R3 0
  ${EndIf}
  Pop $R4
  Exch $R3
FunctionEnd
!macroend
!insertmacro PATH_ENTRY_IS_FOLDER ""
!insertmacro PATH_ENTRY_IS_FOLDER "un."

; Reads the system PATH into $R0; $R9 is 1 when it could not be read whole.
!macro READ_PATH
  ClearErrors
  ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $R9 "$R0"
  IntOp $R8 ${NSIS_MAX_STRLEN} - 1
  ${If} ${Errors}
  ${OrIf} $R9 >= $R8
    StrCpy $R9 1
  ${Else}
    StrCpy $R9 0
  ${EndIf}
!macroend

; Tells running programs (Explorer, new command prompts) that the environment
; changed.
!macro ANNOUNCE_ENVIRONMENT
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Adds $INSTDIR to the system PATH unless an entry names it already.
Function AddToPath
  !insertmacro READ_PATH
  ${If} $R9 == 1
    DetailPrint "PATH is too long (or unreadable) to change here: add $INSTDIR to it by hand"
    ${IfNot} ${Silent}
      MessageBox MB_ICONEXCLAMATION|MB_OK "The system PATH is too long for this installer to change. Add $INSTDIR to it by hand (System, Advanced system settings, Environment Variables)."
    ${EndIf}
    ; The files are in place, but the programs are not found by name: a
    ; silent installation must not pass for a whole one.
    SetErrorLevel 2
    Return
  ${EndIf}
  ; Walk the entries; $R5 the position, $R2 the entry so far.
  StrCpy $R1 "$INSTDIR"
  StrCpy $R2 ""
  StrCpy $R5 0
  ${Do}
    StrCpy $R6 "$R0" 1 $R5
    ${If} "$R6" == ";"
    ${OrIf} "$R6" == ""
      Call PathEntryIsFolder
      Pop $R7
      ${If} $R7 == 1
        DetailPrint "PATH names $INSTDIR already"
        Return
      ${EndIf}
      ${If} "$R6" == ""
        ${ExitDo}
      ${EndIf}
      StrCpy $R2 ""
    ${Else}
      StrCpy $R2 "$R2$R6"
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
  ; The entry goes at the end, after a separator of its own even when PATH
  ; ends in one, so that taking it away again gives back PATH as it was.
  ${If} "$R0" == ""
    StrCpy $R0 "$INSTDIR"
  ${Else}
    StrCpy $R0 "$R0;$INSTDIR"
  ${EndIf}
  StrLen $R9 "$R0"
  IntOp $R8 ${NSIS_MAX_STRLEN} - 1
  ${If} $R9 >= $R8
    DetailPrint "PATH would be too long to change here: add $INSTDIR to it by hand"
    ${IfNot} ${Silent}
      MessageBox MB_ICONEXCLAMATION|MB_OK "The system PATH would become too long for this installer to change. Add $INSTDIR to it by hand (System, Advanced system settings, Environment Variables)."
    ${EndIf}
    SetErrorLevel 2
    Return
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R0"
  DetailPrint "Added $INSTDIR to PATH"
  !insertmacro ANNOUNCE_ENVIRONMENT
FunctionEnd

; Takes every entry that names $INSTDIR out of the system PATH, each with the
; separator before it (after it, for the first entry); the rest stays as it is.
Function un.RemoveFromPath
  !insertmacro READ_PATH
  ${If} $R9 == 1
    DetailPrint "PATH is too long (or unreadable) to change here: take $INSTDIR out of it by hand"
    ${IfNot} ${Silent}
      MessageBox MB_ICONEXCLAMATION|MB_OK "The system PATH is too long for this uninstaller to change. Take $INSTDIR out of it by hand (System, Advanced system settings, Environment Variables)."
    ${EndIf}
    SetErrorLevel 2
    Return
  ${EndIf}
  StrCpy $R1 "$INSTDIR"
  StrCpy $R2 ""   ; the entry so far
  StrCpy $R3 ""   ; PATH without the entries of $INSTDIR
  StrCpy $R5 0    ; the position
  StrCpy $R7 0    ; entries seen
  StrCpy $R4 0    ; entries kept
  StrCpy $R8 0    ; 1 once an entry was taken out
  ${Do}
    StrCpy $R6 "$R0" 1 $R5
    ${If} "$R6" == ";"
    ${OrIf} "$R6" == ""
      Call un.PathEntryIsFolder
      Pop $R9
      ${If} $R9 == 1
        StrCpy $R8 1
      ${Else}
        ${If} $R4 == 0
          StrCpy $R3 "$R2"
        ${Else}
          StrCpy $R3 "$R3;$R2"
        ${EndIf}
        IntOp $R4 $R4 + 1
      ${EndIf}
      IntOp $R7 $R7 + 1
      ${If} "$R6" == ""
        ${ExitDo}
      ${EndIf}
      StrCpy $R2 ""
    ${Else}
      StrCpy $R2 "$R2$R6"
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
  ${If} $R8 == 1
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R3"
    DetailPrint "Took $INSTDIR out of PATH"
    !insertmacro ANNOUNCE_ENVIRONMENT
  ${EndIf}
FunctionEnd

; ---- Installing -----------------------------------------------------------

Function .onInit
  SetRegView 64
FunctionEnd

Section "tarvek"
  ; An older version installed in another folder goes first, with its PATH
  ; entry: there is one tarvek on the system. In the same folder the new
  ; files simply replace the old ones.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} "$0" != ""
  ${AndIf} "$0" != "$INSTDIR"
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the version in $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}/tarvek2.exe"
  File "${FILES}/tarvek.exe"
  File "${FILES}/tarvek-status.exe"
  File "${FILES}/tarvek-explain.exe"
  File "${FILES}/tarvek-convert.exe"
  File "${FILES}/README.txt"
  File "${FILES}/tarvek-task.xml"
  SetOutPath "$INSTDIR\licenses"
  File "${FILES}/licenses/*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "tarvek"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call AddToPath
SectionEnd

; ---- Uninstalling ---------------------------------------------------------

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  Call un.RemoveFromPath
  Delete "$INSTDIR\tarvek2.exe"
  Delete "$INSTDIR\tarvek.exe"
  Delete "$INSTDIR\tarvek-status.exe"
  Delete "$INSTDIR\tarvek-explain.exe"
  Delete "$INSTDIR\tarvek-convert.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\tarvek-task.xml"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: a file the user put there stays, with its folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
