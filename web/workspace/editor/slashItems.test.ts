import { describe, expect, it } from 'vitest';
import { filterSlashItems, SLASH_ITEMS } from './slashItems';

const titles = (query: string) => filterSlashItems(query).map((item) => item.title);

describe('filterSlashItems', () => {
  it.each([
    ['', SLASH_ITEMS.map((item) => item.title)],
    ['   ', SLASH_ITEMS.map((item) => item.title)],
    ['co', ['Counter', 'Code']],
    ['CO ', ['Counter', 'Code']],
    ['kills', ['Counter']],
    ['h2', ['Heading 2']],
    ['warning', ['Callout']],
    ['zzz', []],
  ])('"%s"', (query, expected) => {
    expect(titles(query)).toEqual(expected);
  });

  it('keeps the thirteen items in their groups and order', () => {
    expect(SLASH_ITEMS.map((item) => `${item.group}/${item.title}`)).toEqual([
      'Widgets/Checklist',
      'Widgets/Counter',
      'Widgets/Table',
      'Widgets/Callout',
      'Text/Text',
      'Text/Heading 1',
      'Text/Heading 2',
      'Text/Heading 3',
      'Blocks/Bullet list',
      'Blocks/Numbered list',
      'Blocks/Quote',
      'Blocks/Code',
      'Blocks/Divider',
    ]);
  });
});
