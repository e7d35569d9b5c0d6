// DOS file, directory and critical-error services (filled in with the file
// services: DOS names on the Linux file system, findfirst/findnext, harderr).
#pragma once
