; The Windows installer of Quarvelin II PRO-ZEL, made with NSIS from the
; folder that `cmake --install` fills (scripts/windows-check):
;   makensis -DSTAGE=<folder> -DVERSION=<x.y.z> -DOUTPUT=<setup.exe> \
;            -DFILES=<files.nsh> installer.nsi
; where files.nsh removes each installed file and folder by name
; (Delete "$INSTDIR\zel.exe", ..., then RMDir of the folders, deepest first).
; It installs for every user of the machine, opens .zel files with zel.exe
; and its icon, adds a Start menu entry and an entry under installed
; programs, and runs silently with /S (so does its uninstaller).
; SPDX-License-Identifier: GPL-3.0-or-later

Unicode true
; 64-bit programs, and an installer that needs no 32-bit Windows.
Target amd64-unicode

!define PRODUCT "Quarvelin II PRO-ZEL"
!define FILETYPE "QuarvelinZel.Document"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuarvelinZel"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${STAGE}\quarvelin-zel.ico"
UninstallIcon "${STAGE}\quarvelin-zel.ico"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\doc\LICENSE"

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; .zel documents open in zel.exe and show the program's icon.
    WriteRegStr HKLM "Software\Classes\.zel" "" "${FILETYPE}"
    WriteRegStr HKLM "Software\Classes\${FILETYPE}" "" "${PRODUCT} document"
    WriteRegStr HKLM "Software\Classes\${FILETYPE}\DefaultIcon" "" "$INSTDIR\zel.exe,0"
    WriteRegStr HKLM "Software\Classes\${FILETYPE}\shell\open\command" "" '"$INSTDIR\zel.exe" "%1"'

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zel.exe" "" "$INSTDIR\zel.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quarvelin"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zel.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "Software\Classes\.zel"
    DeleteRegKey HKLM "Software\Classes\${FILETYPE}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; What the installer put there, by name, and the folders once empty:
    ; whatever else a user keeps in the folder stays.
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
