#pragma once
// The two kinds of picture the window looks up: a user's avatar and a group's icon.

enum class PictureKind { Avatar, GroupIcon };
