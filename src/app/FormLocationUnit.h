#pragma once
// Windows keep their placement in the options table under their object name (see TDataModule1).

class QWidget;
class TDataModule1;

// Both do nothing without a window, a window name or a data module.
void StoreFormLocation(QWidget* form, TDataModule1* dataModule);
// A stored width or height of 0 or less keeps the design placement; otherwise the stored one, kept on the
// screen.
void RestoreFormLocation(QWidget* form, TDataModule1* dataModule);

// The same through the program's data module, for the bank editors until they are given theirs.
void StoreFormLocation(QWidget* form);
void RestoreFormLocation(QWidget* form);
