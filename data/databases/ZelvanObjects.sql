-- The object database: which class a data-file object line of a given type makes.
CREATE TABLE tblObjects (
  Tag TEXT NOT NULL,   -- the type text of an object line (a LIKE pattern)
  CLSID TEXT NOT NULL, -- the ProgID of the class to create
  Name TEXT            -- the object's kind
);
