; A game installer as game makers build them with NSIS, for the amd64 stub: silent by its own
; script (no pages, no clicks), it copies the game into its install folder ("C:\Games\NSIS Gra",
; or the folder given with /D=), records the folder under HKEY_LOCAL_MACHINE in the 64-bit view
; and registers an uninstaller, which removes all of it again.
; makensis -DOUT=<installer.exe> -DGAME=<the game's program> nsis-setup.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
Name "NSIS Gra"
OutFile "${OUT}"
SilentInstall silent
SilentUnInstall silent
RequestExecutionLevel admin
InstallDir "C:\Games\NSIS Gra"
!define KEY "Software\Corvane Test\NSIS Gra"
!define UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvaneNsisGra"

Section
  SetRegView 64
  SetOutPath "$INSTDIR\bin"
  File "/oname=gra.exe" "${GAME}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${KEY}" "InstallPath" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL}" "DisplayName" "NSIS Gra"
  WriteRegStr HKLM "${UNINSTALL}" "UninstallString" '"$INSTDIR\uninstall.exe" /S'
SectionEnd

Section Uninstall
  SetRegView 64
  Delete "$INSTDIR\bin\gra.exe"
  Delete "$INSTDIR\bin\last-run.txt"
  RMDir "$INSTDIR\bin"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
  DeleteRegKey HKLM "${UNINSTALL}"
SectionEnd
