/*
 * Gives the panel's bitmap and icon resources their numeric ids.
 */
#pragma once
#define IDB_PANEL 101
#define IDI_PANEL 102
