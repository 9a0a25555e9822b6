-- An empty company: every table, and entry numbering switched on.
insert into SETTINGS (ENTRYNO, AUTOADDNO, AUTONOSTART) values (1, '1', 1);
