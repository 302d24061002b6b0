// not a part
