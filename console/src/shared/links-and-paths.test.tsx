import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, test } from 'vitest';
import { configPathIn } from './config-path';
import { OutsideLink } from './outside-link';

describe('config.toml of the home in use', () => {
  test.each([
    ['/home/me/.pelkrow', '/home/me/.pelkrow/config.toml'],
    ['/tmp/demo-home/', '/tmp/demo-home/config.toml'],
    ['C:\\Users\\me\\.pelkrow', 'C:\\Users\\me\\.pelkrow\\config.toml'],
  ])('%s', (home, path) => expect(configPathIn(home)).toBe(path));
});

describe('links from the Supervisor', () => {
  test('http and https open in a new tab without opener or referrer', () => {
    expect(renderToStaticMarkup(<OutsideLink href="https://login.example.com/device" />)).toBe(
      '<a href="https://login.example.com/device" target="_blank" rel="noopener noreferrer">https://login.example.com/device</a>',
    );
  });

  test.each(['javascript:alert(1)', 'data:text/html,<b>x</b>', 'file:///etc/passwd', 'not a url', null])('%s stays text', (href) => {
    const markup = renderToStaticMarkup(<OutsideLink href={href}>Open</OutsideLink>);
    expect(markup).not.toContain('<a');
    expect(markup).not.toContain('href');
  });
});
