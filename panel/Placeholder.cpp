// Panel sources arrive with the window toolkit.
