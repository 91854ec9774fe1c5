-- The site's own tag-to-script table, consulted before the standard one. Shipped empty.

CREATE TABLE tblScripts (
    ID INTEGER PRIMARY KEY,
    Tag TEXT NOT NULL,
    "Script Path" TEXT,
    Description TEXT
);

CREATE INDEX idxScriptsTag ON tblScripts(Tag COLLATE NOCASE);

CREATE VIEW qryScripts AS
    SELECT ID, Tag, "Script Path", Description FROM tblScripts ORDER BY ID;
