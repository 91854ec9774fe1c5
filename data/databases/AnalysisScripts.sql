-- The standard tag-to-script table: which analysis script (a path below the script folder) analyses the data
-- files of an experiment tag, and which scripts accept further files of a tag overlaid on their documents.
-- The queries give the rows in the order they were entered; a lookup keeps the last matching row.

CREATE TABLE tblScripts (
    ID INTEGER PRIMARY KEY,
    Tag TEXT NOT NULL,
    "Script Path" TEXT,
    Description TEXT
);

CREATE TABLE tblOverlayScripts (
    ID INTEGER PRIMARY KEY,
    Tag TEXT NOT NULL,
    "Script Path" TEXT
);

CREATE INDEX idxScriptsTag ON tblScripts(Tag COLLATE NOCASE);
CREATE INDEX idxOverlayScriptsTag ON tblOverlayScripts(Tag COLLATE NOCASE);

CREATE VIEW qryScripts AS
    SELECT ID, Tag, "Script Path", Description FROM tblScripts ORDER BY ID;

CREATE VIEW qryOverlayScripts AS
    SELECT ID, Tag, "Script Path" FROM tblOverlayScripts ORDER BY ID;

-- The generic analysis of polarization scans (the bundled example's tag).
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('POTENTIODYNAMIC', 'Polarization.ZScript', 'Potentiodynamic polarization');
-- The other experiment families of the bundled examples open into the same generic grids and set-up views
-- until each family has a script of its own.
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('CV', 'Polarization.ZScript', 'Cyclic voltammetry');
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('EISPOT', 'Polarization.ZScript', 'Potentiostatic impedance');
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('CHRONOA', 'Polarization.ZScript', 'Chronoamperometry');
INSERT INTO tblScripts (Tag, "Script Path", Description)
    VALUES ('BATTCYCLE', 'Polarization.ZScript', 'Galvanostatic battery cycling');
