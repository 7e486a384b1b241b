; The Windows installer: a per-user install (no elevation) with a Start-menu
; entry and an uninstall entry, upgraded in place by a newer installer.
;
; makensis -DVERSION=0.3.0 -DAPP_ID=app.tavrel.desktop -DPAYLOAD=payload.nsh
;          -DNUMERIC_VERSION=0.3.0 -DOUT_FILE=Tavrel_0.3.0_x64-setup.exe [-DICON=tavrel.ico] tavrel.nsi
;
; PAYLOAD defines the macros TAVREL_INSTALL_FILES and TAVREL_REMOVE_FILES for
; the staged application (scripts/release.sh writes it), so the uninstaller
; removes exactly the files an install wrote.
;
; Modes: interactive; /S silent; /P passive (the self-updater's mode: progress
; only, nothing asked, the new version started at the end).

; Tavrel is a 64-bit program; so is its installer.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${PAYLOAD}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define EXECUTABLE "tavrel.exe"
; The updater ends Tavrel right after starting this installer; its files are
; replaced once it has gone (checked every WAIT_STEP_MS, at most WAIT_STEPS times).
!define WAIT_STEP_MS 200
!define WAIT_STEPS 150

Name "Tavrel"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tavrel"
SetCompressor /SOLID lzma
VIProductVersion "${NUMERIC_VERSION}.0"
VIAddVersionKey "ProductName" "Tavrel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tavrel installer"
VIAddVersionKey "LegalCopyright" "Tavrel"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXECUTABLE}"

Var Passive

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/P" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    StrCpy $Passive 1
    SetAutoClose true
  ${EndIf}
  ; An installed version is upgraded where it is.
  ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R2 != ""
    StrCpy $INSTDIR $R2
  ${EndIf}
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; A running executable cannot be opened for writing: wait until it can.
Function WaitUntilTavrelHasEnded
  ${IfNot} ${FileExists} "$INSTDIR\${EXECUTABLE}"
    Return
  ${EndIf}
  StrCpy $R3 0
  ${Do}
    ClearErrors
    FileOpen $R4 "$INSTDIR\${EXECUTABLE}" a
    ${IfNot} ${Errors}
      FileClose $R4
      Return
    ${EndIf}
    IntOp $R3 $R3 + 1
    ${If} $R3 >= ${WAIT_STEPS}
      SetErrorLevel 3
      Abort "Tavrel is still running. Quit it from its tray icon and run this installer again."
    ${EndIf}
    Sleep ${WAIT_STEP_MS}
  ${Loop}
FunctionEnd

Section "Tavrel"
  Call WaitUntilTavrelHasEnded
  ; Upgrade in place: the installed version's own uninstaller removes its
  ; files first (in place, so it can be waited for); the player's data lives
  ; in the roaming application data folder and is never touched.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}
  !insertmacro TAVREL_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tavrel.lnk" "$INSTDIR\${EXECUTABLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tavrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tavrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXECUTABLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R5 $R6 $R7
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R5
  ; The self-updater ended the old version; start the new one.
  ${If} $Passive == 1
    Exec '"$INSTDIR\${EXECUTABLE}"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  !insertmacro TAVREL_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tavrel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
