/* Added to the linker's own script (INSERT): the unwind tables that the prebuilt objects of
   libgcc and the C runtime carry are left out. Nothing in the programs throws or unwinds,
   and without MinGW's start-up code nothing registers the tables either. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) }
}
INSERT BEFORE .eh_frame;
